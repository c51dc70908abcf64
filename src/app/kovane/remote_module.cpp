/*
 * Loads the remote module through its entry function, accepts its table only if the version
 * matches, and keeps the pointer for later calls.
 */
#include "app/kovane/remote_module.h"

#include "hosts/module_loader.h"

namespace app::kovane {

const remote::RemoteModule* RemoteModule(std::string* error) {
  static const remote::RemoteModule* table = nullptr;
  if (table) return table;
  std::string why;
  auto entry = reinterpret_cast<remote::RemoteModuleFn>(
      hosts::OpenModule(remote::kRemoteModuleFile, remote::kRemoteModuleEntry, &why));
  if (!entry) {
    *error = std::string("cannot load ") + remote::kRemoteModuleFile + ": " + why;
    return nullptr;
  }
  const remote::RemoteModule* found = entry();
  // Checked before the caller gets the table, whose other members may differ in another version.
  if (found->version != remote::kRemoteModuleVersion) {
    *error = std::string(remote::kRemoteModuleFile) + " is of another build (table version " +
             std::to_string(found->version) + ", this program needs " +
             std::to_string(remote::kRemoteModuleVersion) + ")";
    return nullptr;
  }
  // Set only after both checks, so a failed call leaves it null and the next call tries again.
  table = found;
  return table;
}

}  // namespace app::kovane
