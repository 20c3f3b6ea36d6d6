// Where the device logic sends what the user must be told: a modal notice with fixed text and
// caption. The call returns once the user has dismissed it.
#pragma once

class NoticeSink {
 public:
  virtual ~NoticeSink() = default;
  virtual void showNotice(const char* text, const char* caption) = 0;
};

constexpr const char* ERROR_CAPTION = "Error";
