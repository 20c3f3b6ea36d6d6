/*
 * Turns the text a GoogleTest program prints into counts and into the sentences that report them.
 * judge leads: it takes the case names from the listing, looks each one up among the result lines
 * of the run's output, and words whatever went wrong beyond single cases as "trouble". Its results
 * then feed the totals, the progress line and the log's markers, which read the counts and the
 * trouble without looking at the output again. Apart from Totals::add, which adds to its own
 * object, the functions here keep no state and work only on their arguments.
 */
#include "tests/kit/verdict.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>

namespace kit {
namespace {

// Splits at "\n" and drops one "\r" before it, so "a\r\n\nb" gives "a", "" and "b". A last line
// without a newline is kept, which matters for output cut off by a crash or read while the program
// still runs.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> all;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    const std::size_t next = end == std::string::npos ? text.size() : end + 1;
    end = end == std::string::npos ? text.size() : end;
    if (end > at && text[end - 1] == '\r') --end;
    all.push_back(text.substr(at, end - at));
    at = next;
  }
  return all;
}

// compare stops at the end of a text shorter than the prefix, which then simply differs.
bool startsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The cases whose own result line starts so: "[       OK ] Suite.Case (12 ms)".
std::set<std::string> reported(const std::string& output, const std::string& marker) {
  std::set<std::string> names;
  for (const std::string& line : lines(output)) {
    if (!startsWith(line, marker)) continue;
    const std::string rest = line.substr(marker.size());
    // Searched from the right, so that the time is what gets cut off: in "Kit.First (12 ms)" it is
    // found at 9, which leaves "Kit.First".
    const std::size_t time = rest.rfind(" (");
    // The ending " ms)" keeps out the closing summary, whose lines bear the same marker but no
    // time, such as "[  FAILED  ] 2 tests, listed below:".
    if (time == std::string::npos || rest.size() < 4 || rest.compare(rest.size() - 4, 4, " ms)"))
      continue;
    names.insert(rest.substr(0, time));
  }
  return names;
}

// A crash's status in the hex that Windows documents it in (0xC0000005); a plain one in decimal.
std::string statusText(std::uint32_t status) {
  // 3 gives "3", while 3221225477 gives "0xC0000005".
  if (status < 0x10000) return std::to_string(status);
  char text[16];
  static_cast<void>(
      std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(status)));
  return text;
}

// An exception's code as Windows writes it in its crash reports: "c0000005".
std::string exceptionText(std::uint32_t code) {
  char text[16];
  static_cast<void>(std::snprintf(text, sizeof text, "%08lx", static_cast<unsigned long>(code)));
  return text;
}

// The last line with something in it, quoted, to say what a program said before it ended.
std::string lastWords(const std::string& output) {
  const std::vector<std::string> all = lines(output);
  for (auto line = all.rbegin(); line != all.rend(); ++line) {
    if (line->find_first_not_of(" \t") != std::string::npos) return "; it said \"" + *line + "\"";
  }
  return "; it said nothing";
}

// Why a program listed no cases.
std::string listingTrouble(const Start& listing) {
  // The order matters: the later fields say something only when the earlier checks have passed.
  // The runner ends a program at its limit with a status of its own choosing, which must not be
  // shown as the program's.
  if (!listing.started) {
    return "could not be started (Windows error " + std::to_string(listing.startError) + ")";
  }
  if (listing.timedOut) return "did not list its cases within the time limit";
  if (listing.exception) {
    return "crashed with exception " + exceptionText(listing.exception) +
           " before it listed its cases";
  }
  if (listing.status != 0) {
    return "ended with status " + statusText(listing.status) + " before it listed its cases" +
           lastWords(listing.output);
  }
  return "listed no cases" + lastWords(listing.output);
}

// The last case whose own result line came, in the output's order.
std::string lastReportedCase(const std::string& output) {
  std::string last;
  for (const std::string& line : lines(output)) {
    for (const char* marker : {"[       OK ] ", "[  FAILED  ] ", "[  SKIPPED ] "}) {
      if (!startsWith(line, marker)) continue;
      const std::string rest = line.substr(std::char_traits<char>::length(marker));
      const std::size_t time = rest.rfind(" (");
      // A line without " (" leaves the earlier name standing, so the summary's bare names do not
      // replace it.
      if (time != std::string::npos) last = rest.substr(0, time);
    }
  }
  return last;
}

// "(Kit.Second, Kit.Third)": at most five names, then how many more.
std::string namesInBrackets(const std::vector<std::string>& names) {
  constexpr std::size_t MOST_SHOWN = 5;
  std::string text;
  for (std::size_t i = 0; i < names.size() && i < MOST_SHOWN; ++i) {
    text += (i ? ", " : "") + names[i];
  }
  // Seven names give the first five, then " and 2 more".
  if (names.size() > MOST_SHOWN)
    text += " and " + std::to_string(names.size() - MOST_SHOWN) + " more";
  return "(" + text + ")";
}

// Why a run that listed its cases counts failures beyond them; empty when there is none.
std::string runTrouble(const ProgramRun& run, const std::string& under, bool casesNeverRan) {
  if (!run.started) return "could not be started";
  if (run.exception) {
    return "crashed with exception " + exceptionText(run.exception) +
           (under.empty() ? "" : " in " + under);
  }
  if (run.timedOut) {
    std::string trouble = under.empty() ? "was still running" : "was still in " + under;
    trouble += " after " + limitText(run.limitSeconds) + " (the --limit) and was ended";
    return trouble;
  }
  // Status 0 is trouble too when listed cases never ran: the program left early, however well it
  // says it ended.
  if (run.status != 0 || casesNeverRan) return "ended with status " + statusText(run.status);
  return "";
}

}  // namespace

std::string caseUnderWay(const std::string& output) {
  std::string under;
  for (const std::string& line : lines(output)) {
    if (startsWith(line, "[ RUN      ] ")) under = line.substr(13);
    if (startsWith(line, "[       OK ] ") || startsWith(line, "[  FAILED  ] ") ||
        startsWith(line, "[  SKIPPED ] ")) {
      // Cases run one after another, so a result line closes whichever case was open, and its name
      // need not be compared.
      under.clear();
    }
  }
  return under;
}

std::string limitText(unsigned long seconds) {
  // 900 gives "15 minutes", but 90 stays "90 seconds", since only whole minutes are converted.
  if (seconds % 60 == 0) {
    const unsigned long minutes = seconds / 60;
    return std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes");
  }
  return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

std::vector<std::string> listedCases(const std::string& listing) {
  std::vector<std::string> cases;
  std::string suite;
  for (const std::string& line : lines(listing)) {
    if (line.empty() || line[0] == '#') continue;
    // A parameterised case or suite is followed by a comment with its parameter.
    const std::string name = line.substr(0, line.find("  #", 1));
    if (line[0] != ' ') {
      // The suite keeps its dot, so "Kit." and an indented "  First" join as "Kit.First". Other
      // text at the left margin is taken for a suite as well, until the next such line replaces
      // it.
      suite = name.substr(0, name.find_last_not_of(' ') + 1);
      continue;
    }
    const std::size_t start = name.find_first_not_of(' ');
    const std::size_t end = name.find_last_not_of(' ');
    if (start == std::string::npos || suite.empty()) continue;
    cases.push_back(suite + name.substr(start, end - start + 1));
  }
  return cases;
}

bool isDisabled(const std::string& testCase) {
  // The prefix counts only where a name begins: the suite, the case after the dot, or a suite
  // after an instantiation's slash.
  return startsWith(testCase, "DISABLED_") || testCase.find(".DISABLED_") != std::string::npos ||
         testCase.find("/DISABLED_") != std::string::npos;
}

ProgramResults judge(const ProgramRun& run) {
  ProgramResults results;
  const std::vector<std::string> cases =
      run.listed ? listedCases(run.listing) : std::vector<std::string>{};
  // Holds both for a listing that failed and for one that ended well but named nothing. cases
  // stays 0, by which progressLine knows that the program could not be run.
  if (cases.empty()) {
    results.failed = 1;
    results.trouble = listingTrouble(run.listingStart);
    return results;
  }
  results.cases = static_cast<int>(cases.size());
  const std::set<std::string> passed = reported(run.output, "[       OK ] ");
  const std::set<std::string> skipped = reported(run.output, "[  SKIPPED ] ");
  const std::set<std::string> failed = reported(run.output, "[  FAILED  ] ");
  const std::string under = caseUnderWay(run.output);
  const bool endedByItself = run.started && !run.exception && !run.timedOut;
  for (const std::string& name : cases) {
    if (isDisabled(name)) {
      ++results.disabled;
      // Counted in both figures, so disabled is a part of skipped and must not be added to the sum
      // again.
      ++results.skipped;
    } else if (passed.count(name)) {
      ++results.passed;
    } else if (skipped.count(name)) {
      ++results.skipped;
    } else {
      // Failure is the fallback: a case with no line saying it passed or was skipped lands here,
      // whether it failed, was cut short or was never reached.
      ++results.failed;
      const bool began = failed.count(name) || name == under;
      // After a crash or a time limit the unreached cases are explained by the trouble, so only a
      // program that ended by itself has them named.
      if (endedByItself && !began) results.neverRan.push_back(name);
    }
  }
  results.trouble = runTrouble(run, under, !results.neverRan.empty());
  if (!results.neverRan.empty()) results.lastReported = lastReportedCase(run.output);
  // It said every case was done, then did not end well: its last case did not, in truth.
  if (!results.trouble.empty() && results.failed == 0) {
    // One case is moved, not added, so the sum still equals the cases listed: 7 passed with status
    // 3 becomes 6 passed and 1 failed. With none passed or failed, the listed cases were all
    // skipped, so skipped is at least 1 here.
    results.failed = 1;
    if (results.passed > 0) {
      --results.passed;
    } else {
      --results.skipped;
    }
  }
  return results;
}

// A program that could not be listed adds its single failure here, so it alone makes the runner's
// exit status nonzero.
void Totals::add(const ProgramResults& results) {
  passed += results.passed;
  skipped += results.skipped;
  failed += results.failed;
}

std::string lastLine(const Totals& totals) {
  std::string line =
      std::to_string(totals.passed) + " passed, " + std::to_string(totals.failed) + " failed";
  if (totals.skipped) line += ", " + std::to_string(totals.skipped) + " skipped";
  return line;
}

std::string progressLine(int number, int of, const std::string& what,
                         const ProgramResults& results) {
  std::string line = "[" + std::to_string(number) + "/" + std::to_string(of) + "] " + what + ": ";
  if (results.cases == 0) return line + "could not be run; it " + results.trouble;
  line += std::to_string(results.passed) + " of " + std::to_string(results.cases) + " passed";
  if (results.skipped) {
    line += ", " + std::to_string(results.skipped) + " skipped";
    if (results.disabled) line += " (" + std::to_string(results.disabled) + " disabled)";
  }
  if (results.failed) line += ", " + std::to_string(results.failed) + " failed";
  if (!results.neverRan.empty()) {
    const std::size_t count = results.neverRan.size();
    line += "; " + std::to_string(count) + (count == 1 ? " case never ran " : " cases never ran ") +
            namesInBrackets(results.neverRan);
  }
  if (!results.trouble.empty()) line += "; it " + results.trouble;
  return line;
}

std::vector<std::string> logMarkers(const std::string& program, const ProgramResults& results) {
  // No unreached case is lost by this return, since judge gives trouble to every result that has
  // names in neverRan.
  if (results.trouble.empty()) return {};
  std::vector<std::string> markers{"[  FAILED  ] " + program + ": it " + results.trouble};
  const std::string after =
      results.lastReported.empty() ? " before it ran any case" : " after " + results.lastReported;
  for (const std::string& name : results.neverRan) {
    std::string marker = "[  FAILED  ] " + name;
    marker += ": it never ran; the program " + results.trouble;
    marker += after;
    markers.push_back(std::move(marker));
  }
  return markers;
}

bool waitsForEnter(bool inputIsConsole, int processes, bool parentShares,
                   const std::string& launch) {
  // With input from a file or a pipe there is no one at a keyboard to press Enter.
  if (!inputIsConsole) return false;
  // The runner alone in the console means that the window closes with it.
  if (processes == 1) return true;
  std::string lower = launch;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // The two processes are then the runner and its parent. The spaces around "/c" keep a path that
  // merely contains those characters from matching.
  return processes == 2 && parentShares && lower.find(" /c ") != std::string::npos;
}

}  // namespace kit
