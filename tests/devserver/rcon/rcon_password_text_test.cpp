// A password file read as its author meant it, or refused with the reason.
#include "devserver/rcon/password_text.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace devserver {
namespace {

using namespace std::string_literals;

// Before, each of these but the plain ones started RCON with another password than the one
// written: the mark, or every other byte a NUL, became part of it.
TEST(RconPasswordText, MarksUtf16AndOneLineEndAreReadAsTheAuthorMeant) {
  const std::pair<std::string, std::string> cases[] = {
      {"secret", "secret"},
      {"secret\n", "secret"},
      {"secret\r\n", "secret"},
      {"\xEF\xBB\xBFsecret\r\n", "secret"},
      {"\xFF\xFEs\0e\0c\0\r\0\n\0"s, "sec"},
      {"\xFE\xFF\0s\0e\0c"s, "sec"},
      {"\xFF\xFE\xE9\0t\0\xE9\0"s, "\xC3\xA9t\xC3\xA9"},  // été
      {"\xFF\xFE\x3D\xD8\x11\xDE"s, "\xF0\x9F\x98\x91"},  // one character past U+FFFF
      {"caf\xC3\xA9 au lait", "caf\xC3\xA9 au lait"},
  };
  for (const auto& [bytes, password] : cases) {
    EXPECT_EQ(rcon::PasswordFromFileBytes(bytes, "the file"), password) << bytes;
  }
}

TEST(RconPasswordText, WhatCannotBeReadForSureIsRefusedWithTheReason) {
  const std::pair<std::string, std::string> cases[] = {
      {"s\0e\0c\0"s, "holds NUL bytes"},
      {"\xFF\xFEs\0e"s, "an odd number of bytes"},
      {"\xFF\xFE\x3D\xD8s\0"s, "a lone surrogate at character 1"},
      {"caf\xE9", "is not UTF-8 text"},
      {"secret\n\n", "more than one line"},
      {"one\ntwo", "more than one line"},
      {"\xEF\xBB\xBF\n", "is empty"},
      {"", "is empty"},
  };
  for (const auto& [bytes, reason] : cases) {
    try {
      rcon::PasswordFromFileBytes(bytes, "the file");
      ADD_FAILURE() << "read: " << bytes;
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(reason), std::string::npos) << error.what();
      EXPECT_EQ(std::string(error.what()).rfind("the file ", 0), 0u) << error.what();
    }
  }
}

}  // namespace
}  // namespace devserver
