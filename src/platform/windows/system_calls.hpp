#pragma once

#include <windows.h>

#include <functional>

namespace vornel::platform::windows {

// The Win32 calls through which the host's files are reached, one entry
// each, the real call by default. The host owns one table and hands it to
// its files, which make every such call through it; a test builds a table
// of its own and replaces an entry to have the host meet a fault (a full
// disk, a failing device, no handles left) at exactly that call. Each entry
// leaves its error for get_last_error as the call does (a replacement calls
// SetLastError).
struct SystemCalls {
  std::function<HANDLE(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                       DWORD disposition, DWORD flags, HANDLE template_file)>
      create_file = ::CreateFileW;
  std::function<BOOL(HANDLE handle)> close_handle = ::CloseHandle;
  std::function<BOOL(HANDLE handle, LPVOID into, DWORD count, LPDWORD done, LPOVERLAPPED at)>
      read_file = ::ReadFile;
  std::function<BOOL(HANDLE handle, LPCVOID bytes, DWORD count, LPDWORD done, LPOVERLAPPED at)>
      write_file = ::WriteFile;
  std::function<BOOL(HANDLE handle, LARGE_INTEGER distance, PLARGE_INTEGER place, DWORD method)>
      set_file_pointer_ex = ::SetFilePointerEx;
  std::function<BOOL(HANDLE handle)> set_end_of_file = ::SetEndOfFile;
  std::function<BOOL(HANDLE handle, DWORD flags, DWORD reserved, DWORD low, DWORD high,
                     LPOVERLAPPED from)>
      lock_file_ex = ::LockFileEx;
  std::function<BOOL(HANDLE handle, DWORD reserved, DWORD low, DWORD high, LPOVERLAPPED from)>
      unlock_file_ex = ::UnlockFileEx;
  std::function<DWORD(HANDLE handle)> get_file_type = ::GetFileType;
  std::function<BOOL(HANDLE handle, LPBY_HANDLE_FILE_INFORMATION information)>
      get_file_information_by_handle = ::GetFileInformationByHandle;
  std::function<BOOL(HANDLE handle, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID information, DWORD size)>
      get_file_information_by_handle_ex = ::GetFileInformationByHandleEx;
  // Renames a file by its handle, marks it to be deleted, sets its attributes.
  std::function<BOOL(HANDLE handle, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID information, DWORD size)>
      set_file_information_by_handle = ::SetFileInformationByHandle;
  std::function<HANDLE(LPCWSTR pattern, FINDEX_INFO_LEVELS level, LPVOID data,
                       FINDEX_SEARCH_OPS search, LPVOID filter, DWORD flags)>
      find_first_file_ex = ::FindFirstFileExW;
  std::function<BOOL(HANDLE search, LPWIN32_FIND_DATAW data)> find_next_file = ::FindNextFileW;
  std::function<BOOL(HANDLE search)> find_close = ::FindClose;
  std::function<DWORD(LPCWSTR path)> get_file_attributes = ::GetFileAttributesW;
  std::function<DWORD(LPCWSTR path, DWORD size, LPWSTR into, LPWSTR* name)> get_full_path_name =
      ::GetFullPathNameW;
  std::function<DWORD(DWORD size, LPWSTR into)> get_current_directory = ::GetCurrentDirectoryW;
  std::function<DWORD()> get_logical_drives = ::GetLogicalDrives;
  std::function<DWORD()> get_last_error = ::GetLastError;
};

}  // namespace vornel::platform::windows
