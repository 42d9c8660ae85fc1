// A PDF written straight from its objects' text, as a file of a million
// objects is made in a second: the dictionaries packed by the hundred into
// compressed object streams, found through a compressed cross-reference
// stream. No library walks the structures on the way, however deep.
#pragma once

#include <map>
#include <string>

#include "folvane/bridge/types.h"

namespace folvane::test {

class PackedFile {
 public:
  // A number for an object given later (set).
  int reserve() { return next_++; }
  // A dictionary, array or other object that is not a stream; its number.
  int add(std::string body);
  void set(int number, std::string body);
  // A stream with `dictionary` (without /Length) and its data; its number.
  int add_stream(std::string dictionary, std::string data);
  // The file, with `root` as its catalog.
  bridge::Bytes finish(int root) const;

 private:
  int next_ = 1;
  std::map<int, std::string> objects_;
  std::map<int, std::pair<std::string, std::string>> streams_;
};

// "N 0 R".
std::string ref(int number);

}  // namespace folvane::test
