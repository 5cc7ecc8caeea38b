#pragma once
// Installs the link's request builders as the data store's link hooks, so
// the data layer can queue reads, commands and coil writes.
namespace tavi {

void InstallLinkDataHooks();

}  // namespace tavi
