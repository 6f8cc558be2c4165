#pragma once

// Run by the library's process-attach and process-detach notifications.
void Load();
void Unload();
