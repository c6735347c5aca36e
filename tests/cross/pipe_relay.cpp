// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// pipe_relay.exe PROGRAM [ARGUMENTS]: runs PROGRAM with its standard input on a Win32 anonymous
// pipe that a thread fills from our own standard input, so that under Wine the child sees a
// real Windows pipe (one that PeekNamedPipe can look into) rather than a host pipe. Standard
// output and error are passed on as they are; the child's exit status is ours.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {
HANDLE pipe_write_end;

DWORD WINAPI Pump(LPVOID) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  char bytes[4096];
  DWORD got = 0;
  DWORD written = 0;
  while (ReadFile(input, bytes, sizeof bytes, &got, nullptr) && got > 0)
    if (!WriteFile(pipe_write_end, bytes, got, &written, nullptr)) break;
  CloseHandle(pipe_write_end);  // the child reads the end of its input
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  std::string command;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) command += ' ';
    command += argv[i];
  }
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE pipe_read_end = nullptr;
  if (!CreatePipe(&pipe_read_end, &pipe_write_end, &inherited, 0)) return 2;
  SetHandleInformation(pipe_write_end, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = pipe_read_end;
  start.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION child;
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &child)) {
    std::fprintf(stderr, "pipe_relay: cannot start %s (error %lu)\n", command.c_str(), GetLastError());
    return 3;
  }
  CloseHandle(pipe_read_end);
  CreateThread(nullptr, 0, Pump, nullptr, 0, nullptr);
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(child.hProcess, &status);
  ExitProcess(status);  // without waiting for the pump, which may be blocked on our input
}
