#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

// Counts the lines that a running program adds to its log file, reading only what is new at
// each call: a benchmark can check that every command it sent was logged without reading the
// whole, growing file each time.
namespace bench {

class LogTally {
 public:
  explicit LogTally(std::filesystem::path path) : path_(std::move(path)) {}

  // For each of `pieces`, the lines completed since the last call that hold it.
  std::vector<std::size_t> CountNew(const std::vector<std::string>& pieces);

 private:
  std::filesystem::path path_;
  std::streamoff offset_ = 0;  // where the first line not yet counted starts
};

}  // namespace bench
