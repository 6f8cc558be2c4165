#pragma once

#include <string>
#include <string_view>

namespace devserver::app {

// The version that a plugin library's bytes record, read from the file's own structures and
// never by loading it, so that one program reads both kinds on either system:
// - ELF (a Linux library): the package metadata note, {"name":"Horolane","version":...}, as
//   ld writes it with --package-metadata, found through the program headers' notes (which a
//   stripped library keeps) or else the section headers';
// - PE (a Windows DLL): the product version of the VS_FIXEDFILEINFO in the version resource,
//   reached from the optional header's resource directory through RT_VERSION, the product
//   name of its string table being "Horolane".
// Every offset and count is checked against `bytes` before it is followed, so a file cut
// short or with inconsistent headers is refused, never read past its end. Throws
// std::runtime_error with the reason when the bytes hold no version of the plugin.
std::string LibraryVersion(std::string_view bytes);

}  // namespace devserver::app
