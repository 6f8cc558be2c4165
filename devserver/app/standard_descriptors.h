#pragma once

namespace devserver::app {

// Opens /dev/null on each of descriptors 0, 1 and 2 that the process was started without
// (`<&-`, `>&-`, some service managers), so that no descriptor opened later (the console's
// wake pipe, a socket, the timeline) takes its number and receives what is meant for the
// standard stream. A missing standard input then reads as the end of input. To be called
// first thing in main, before anything opens a descriptor; nothing on Windows.
void OpenMissingStandardDescriptors();

// A write to a pipe whose reader has gone (`| head -1`) fails with EPIPE instead of ending the
// process, which then still unloads the plugin and completes its timeline; nothing on Windows.
void IgnoreBrokenPipes();

// A write past the file size limit (ulimit -f) fails with EFBIG, as on a full disk, rather than
// end the process: the chart is then not put in place and the previous one stays; nothing on
// Windows.
void IgnoreFileSizeLimit();

}  // namespace devserver::app
