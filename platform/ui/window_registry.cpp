/*
 * Keeps a set of live windows for the whole process, guarded by a mutex, and for each thread a
 * list of activated windows that needs no lock.
 */
#include "ui/window_registry.h"

#include <algorithm>
#include <mutex>
#include <unordered_set>
#include <vector>

namespace zyvo::ui {
namespace {

std::mutex liveLock;
std::unordered_set<const DialogWindow*> live;

// Most recently activated last.
thread_local std::vector<DialogWindow*> activation;

// Harmless when the window is not listed; Activate relies on this to avoid duplicates.
void Forget(DialogWindow& window) { std::erase(activation, &window); }

}  // namespace

void RegisterWindow(DialogWindow& window) {
  std::lock_guard<std::mutex> guard(liveLock);
  live.insert(&window);
}

void UnregisterWindow(DialogWindow& window) {
  Forget(window);
  std::lock_guard<std::mutex> guard(liveLock);
  live.erase(&window);
}

void Activate(DialogWindow& window) {
  Forget(window);
  activation.push_back(&window);
}

void Deactivate(DialogWindow& window) { Forget(window); }

DialogWindow* WindowFromHandle(HWND handle) {
  // The handle is only compared, never dereferenced, so a stale or null one gives null.
  auto* window = reinterpret_cast<DialogWindow*>(handle);
  std::lock_guard<std::mutex> guard(liveLock);
  return live.contains(window) ? window : nullptr;
}

bool IsWindow(HWND handle) { return WindowFromHandle(handle) != nullptr; }

HWND GetActiveWindow() { return activation.empty() ? nullptr : activation.back()->handle(); }

}  // namespace zyvo::ui
