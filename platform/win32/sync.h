// Critical sections: recursive locks, as the platform's are on the thread that holds them.
#pragma once

#include <mutex>

#include "platform/win32/types.h"

struct CRITICAL_SECTION {
  std::recursive_mutex* mutex = nullptr;
};
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION section);
void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION section);
void WINAPI EnterCriticalSection(LPCRITICAL_SECTION section);
void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION section);
