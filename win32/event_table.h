// Event tables: a static array of {message, notification code, control id, member function},
// scanned in order, first match wins. The code and id count only for WM_COMMAND. Handlers are
// typed: an action takes nothing, a system-command handler takes the command id, an icon query
// returns the icon that becomes the message's result.
#pragma once

#include <windows.h>

#include <cstddef>
#include <optional>
#include <variant>

struct Message {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

template <class T>
struct EventEntry {
  using Action = void (T::*)();
  using CommandAction = void (T::*)(unsigned command);
  using IconQuery = HICON (T::*)() const;

  UINT message;
  UINT code;
  int id;
  std::variant<Action, CommandAction, IconQuery> handler;
};

template <class T>
bool matches(const EventEntry<T>& entry, const Message& m) {
  if (entry.message != m.message) return false;
  if (m.message != WM_COMMAND) return true;
  return HIWORD(m.wParam) == entry.code && LOWORD(m.wParam) == entry.id;
}

// The handler's result, or nothing when no entry matches.
template <class T, std::size_t N>
std::optional<LRESULT> dispatchEvent(T& target, const EventEntry<T> (&table)[N], const Message& m) {
  for (const EventEntry<T>& entry : table) {
    if (!matches(entry, m)) continue;
    if (auto action = std::get_if<typename EventEntry<T>::Action>(&entry.handler)) {
      (target.**action)();
      return 0;
    }
    if (auto command = std::get_if<typename EventEntry<T>::CommandAction>(&entry.handler)) {
      (target.**command)(static_cast<unsigned>(m.wParam));
      return 0;
    }
    auto query = *std::get_if<typename EventEntry<T>::IconQuery>(&entry.handler);
    return reinterpret_cast<LRESULT>((target.*query)());
  }
  return std::nullopt;
}
