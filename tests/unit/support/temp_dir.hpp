/*
 * Gives a test a new directory under the system's temporary path and reads and writes files by
 * names relative to it. The constructor creates the directory and the destructor deletes it, so
 * paths taken from it are good only while the object lives.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace vornel::testing {

// A temporary directory, removed with everything in it at the end.
class TempDir {
 public:
  TempDir() {
#ifdef _WIN32
    // No mkdtemp: a random name, tried until one is new.
    std::random_device random;
    // create_directory returns false when the name is already there, which sends the loop round
    // with another number.
    do {
      path_ = std::filesystem::temp_directory_path() / ("vornel-" + std::to_string(random()));
    } while (!std::filesystem::create_directory(path_));
#else
    std::string pattern = (std::filesystem::temp_directory_path() / "vornel-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
#endif
  }
  ~TempDir() {
    std::filesystem::remove_all(path_);
  }
  // A copy would delete the same directory a second time, while the other object still used it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const {
    return path_;
  }

  void write(const std::string& name, const std::string& bytes) const {
    std::filesystem::create_directories((path_ / name).parent_path());
    // Binary mode keeps "\r\n" as written on every host.
    std::ofstream(path_ / name, std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  bool exists(const std::string& name) const {
    return std::filesystem::exists(path_ / name);
  }
  void mkdir(const std::string& name) const {
    std::filesystem::create_directories(path_ / name);
  }

 private:
  std::filesystem::path path_;
};

}  // namespace vornel::testing
