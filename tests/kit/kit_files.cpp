/*
 * Parses the kit's checksum list strictly, one bad line rejecting the whole list, then compares
 * each entry with the sum a callback supplies. Sums are lowered while parsing, so the later
 * comparison can be plain string equality.
 */
#include "tests/kit/kit_files.h"

#include <cctype>

namespace kit {

namespace {

constexpr std::size_t SUM_DIGITS = 64;

bool isHexDigit(char c) {
  return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

std::optional<std::vector<KitFile>> parseKitFiles(const std::string& text) {
  std::vector<KitFile> files;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    // A last line without a newline counts too: at then passes the end of the text and stops the
    // loop.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    // The shortest line is 67 characters: 64 digits, two spaces and a path of one.
    if (line.size() < SUM_DIGITS + 3 || line.compare(SUM_DIGITS, 2, "  ") != 0) return std::nullopt;
    KitFile file{line.substr(0, SUM_DIGITS), line.substr(SUM_DIGITS + 2)};
    for (char& c : file.sha256) {
      if (!isHexDigit(c)) return std::nullopt;
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    files.push_back(std::move(file));
  }
  if (files.empty()) return std::nullopt;
  return files;
}

std::string kitFault(const std::vector<KitFile>& files,
                     const std::function<std::optional<std::string>(const std::string&)>& sumOf) {
  // List order decides which fault is told when several files are wrong.
  for (const KitFile& file : files) {
    const std::optional<std::string> sum = sumOf(file.path);
    if (!sum) return "the kit is incomplete: " + file.path + " is missing; unzip the kit again";
    if (*sum != file.sha256) {
      return "the kit has been changed: " + file.path +
             " is not the one it came with; unzip the kit again";
    }
  }
  return "";
}

}  // namespace kit
