#pragma once

#include <optional>
#include <string>
#include <utility>

namespace visage {

// Why a piece of work stopped, as every room reports it to the one above: the
// file concerned (empty when no file is at fault) and the reason, e.g. the
// system's "Is a directory".
struct Failure {
  std::string file;
  std::string reason;
};

// A value, or the failure that stopped its making.
template <typename T>
class Expected {
 public:
  Expected(T value) : m_value(std::move(value)) {}
  Expected(Failure failure) : m_failure(std::move(failure)) {}

  bool has_value() const { return m_value.has_value(); }
  explicit operator bool() const { return has_value(); }
  T& operator*() { return *m_value; }
  const T& operator*() const { return *m_value; }
  T* operator->() { return &*m_value; }
  const T* operator->() const { return &*m_value; }
  // Only where there is no value.
  const Failure& error() const { return m_failure; }

 private:
  std::optional<T> m_value;
  Failure m_failure;
};

// "FILE: REASON", or the reason alone where no file is at fault.
inline std::string FailureText(const Failure& failure) {
  return failure.file.empty() ? failure.reason : failure.file + ": " + failure.reason;
}

}  // namespace visage
