// A text field of a device record as a C string: the field's bytes up to its first NUL, or the
// whole field when the driver wrote none. Never reads past the field, never allocates.
#pragma once

#include <cstddef>
#include <cstring>

template <std::size_t N>
struct FieldText {
  char text[N + 1] = {};
};

template <std::size_t N>
FieldText<N> fieldText(const char (&field)[N]) {
  FieldText<N> copy;
  const void* end = std::memchr(field, '\0', N);
  const std::size_t length =
      end ? static_cast<std::size_t>(static_cast<const char*>(end) - field) : N;
  std::memcpy(copy.text, field, length);
  return copy;
}
