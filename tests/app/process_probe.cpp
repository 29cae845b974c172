/*
 * Looks at the running process from inside, so a test can check which files are mapped and at what
 * priority threads run. Windows answers through a walk of the address space and a thread snapshot,
 * other builds through text under /proc/self. Both functions keep no state and read afresh when
 * called, so a result is a momentary picture that other threads may already have changed.
 */
#include "process_probe.h"

#include <iterator>

#ifdef Q_OS_WIN
#include <windows.h>
// After windows.h, which these headers need.
#include <psapi.h>
#include <tlhelp32.h>
#else
#include <QDir>
#include <QFile>
#endif

namespace visage::testing {

#ifdef Q_OS_WIN

int MappingsOfFilesNamed(const QByteArray& part) {
  const QString wanted = QString::fromUtf8(part);
  int count = 0;
  MEMORY_BASIC_INFORMATION region{};
  // Stepping by base plus size visits free regions too; the walk ends when VirtualQuery fails
  // beyond the last user address.
  for (const char* at = nullptr; ::VirtualQuery(at, &region, sizeof region) == sizeof region;
       at = static_cast<const char*>(region.BaseAddress) + region.RegionSize) {
    // A view is one region unless parts of it were protected differently;
    // count it where it starts.
    if (region.Type != MEM_MAPPED || region.BaseAddress != region.AllocationBase) continue;
    wchar_t name[MAX_PATH * 2];
    const DWORD length = ::GetMappedFileNameW(::GetCurrentProcess(), region.BaseAddress, name,
                                              static_cast<DWORD>(std::size(name)));
    if (length > 0 && QString::fromWCharArray(name, length).contains(wanted)) ++count;
  }
  return count;
}

QList<int> ThreadNiceValues() {
  QList<int> values;
  const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return values;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Thread32First(snapshot, &entry); more;
       more = ::Thread32Next(snapshot, &entry)) {
    // The snapshot holds the threads of the whole system, whatever process id it was given.
    if (entry.th32OwnerProcessID != ::GetCurrentProcessId()) continue;
    const HANDLE thread = ::OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ThreadID);
    // A thread may have ended since the snapshot.
    if (thread == nullptr) continue;
    const int priority = ::GetThreadPriority(thread);
    ::CloseHandle(thread);
    if (priority == THREAD_PRIORITY_ERROR_RETURN) continue;
    values.append(priority >= THREAD_PRIORITY_NORMAL         ? 0
                  : priority == THREAD_PRIORITY_BELOW_NORMAL ? 5
                  : priority == THREAD_PRIORITY_LOWEST       ? 10
                                                             : 19);
  }
  ::CloseHandle(snapshot);
  return values;
}

#else

int MappingsOfFilesNamed(const QByteArray& part) {
  QFile maps(QStringLiteral("/proc/self/maps"));
  // -1 keeps "could not look" apart from 0, "none mapped".
  if (!maps.open(QIODevice::ReadOnly)) return -1;
  // Counts occurrences in the text, so a file mapped as four segments gives 4.
  return static_cast<int>(maps.readAll().count(part));
}

QList<int> ThreadNiceValues() {
  QList<int> values;
  const QDir tasks(QStringLiteral("/proc/self/task"));
  for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile stat(tasks.filePath(task + "/stat"));
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QByteArray text = stat.readAll();
    // Fields after the command name, which ends at the last ')': state is field 3.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // fields[0] is field 3, so fields[16] is field 19, the nice value.
    if (fields.size() > 16) values.append(fields[16].toInt());
  }
  return values;
}

#endif

}  // namespace visage::testing
