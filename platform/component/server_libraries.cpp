#include "component/server_libraries.h"

#include <dlfcn.h>

#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "zyvo/component.h"

namespace zyvo {
namespace {

struct LoadedServer {
  void* handle = nullptr;
  LPFNGETCLASSOBJECT getClassObject = nullptr;
  LPFNCANUNLOADNOW canUnloadNow = nullptr;  // null: the library is never unloaded
  // Calls into getClassObject that have not returned yet. Until the caller holds
  // what the call hands out, the library's own count may still say "unused",
  // so such a library must not be unloaded.
  int requestsInProgress = 0;
};

// dlopen and dlclose run outside the mutex: they run the library's own
// constructors and destructors, which may call back into the runtime.
struct ServerTable {
  std::mutex mutex;
  std::map<std::string, LoadedServer> servers;  // map nodes stay put while entries come and go
};

ServerTable& Servers() {
  // Never destroyed: server libraries may still call in from their own exit-time destructors.
  static ServerTable* table = new ServerTable;
  return *table;
}

std::optional<LoadedServer> LoadServer(const std::string& path) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return std::nullopt;
  auto getClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(dlsym(handle, "DllGetClassObject"));
  if (!getClassObject) {
    dlclose(handle);
    return std::nullopt;
  }
  auto canUnloadNow = reinterpret_cast<LPFNCANUNLOADNOW>(dlsym(handle, "DllCanUnloadNow"));
  return LoadedServer{handle, getClassObject, canUnloadNow};
}

// The table's entry for path with one more request in progress, loading the
// library when it has none; null when the library cannot be loaded.
LoadedServer* BeginRequest(ServerTable& table, const std::string& path) {
  {
    std::lock_guard lock(table.mutex);
    if (auto found = table.servers.find(path); found != table.servers.end()) {
      ++found->second.requestsInProgress;
      return &found->second;
    }
  }
  std::optional<LoadedServer> loaded = LoadServer(path);
  if (!loaded) return nullptr;
  LoadedServer* server = nullptr;
  bool inserted = false;
  {
    std::lock_guard lock(table.mutex);
    auto [entry, added] = table.servers.try_emplace(path, *loaded);
    ++entry->second.requestsInProgress;
    server = &entry->second;
    inserted = added;
  }
  if (!inserted) dlclose(loaded->handle);  // another thread loaded it meanwhile; the loader counts references
  return server;
}

}  // namespace

HRESULT GetClassObjectFromServer(const std::string& path, REFCLSID clsid, REFIID iid, LPVOID* out) {
  ServerTable& table = Servers();
  LoadedServer* server = BeginRequest(table, path);
  if (!server) return CLASS_E_CLASSNOTAVAILABLE;
  const HRESULT result = server->getClassObject(clsid, iid, out);
  std::lock_guard lock(table.mutex);
  --server->requestsInProgress;
  return result;
}

void FreeUnusedServers() {
  ServerTable& table = Servers();
  std::vector<void*> unloading;
  {
    std::lock_guard lock(table.mutex);
    for (auto entry = table.servers.begin(); entry != table.servers.end();) {
      const LoadedServer& server = entry->second;
      if (server.requestsInProgress == 0 && server.canUnloadNow && server.canUnloadNow() == S_OK) {
        unloading.push_back(server.handle);
        entry = table.servers.erase(entry);
      } else {
        ++entry;
      }
    }
  }
  for (void* handle : unloading) dlclose(handle);
}

}  // namespace zyvo
