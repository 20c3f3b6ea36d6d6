// The kit's own list of its files and their SHA-256 sums (kit-files.sha256, made by
// scripts/release in the format of SHA256SUMS: 64 hex digits, two spaces, the path from the kit's
// folder with '/' between folders), and what the runner says before it runs anything when a file
// is missing or changed. Portable: the runner reads the files and sums them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kit {

constexpr const char* KIT_FILES = "kit-files.sha256";

struct KitFile {
  std::string sha256;  // lower case
  std::string path;
};

// Every line of the list; nothing when a line is not in the format.
std::optional<std::vector<KitFile>> parseKitFiles(const std::string& text);

// The one line the runner says of the first file that is missing or not the kit's own, or empty
// when every file is. `sumOf` gives a file's SHA-256 in lower case, or nothing when it is missing.
std::string kitFault(const std::vector<KitFile>& files,
                     const std::function<std::optional<std::string>(const std::string&)>& sumOf);

}  // namespace kit
