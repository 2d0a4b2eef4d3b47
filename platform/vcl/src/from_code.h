// While the library itself changes a widget (a property set from code, a
// description loaded), the change raises no event: the widget's handler of
// its own signal looks at the count. A change made inside another stays
// one.
#pragma once

namespace vcl {

class FromCode {
 public:
  explicit FromCode(int& depth) : depth_(depth) { ++depth_; }
  ~FromCode() { --depth_; }
  FromCode(const FromCode&) = delete;
  FromCode& operator=(const FromCode&) = delete;

 private:
  int& depth_;
};

}  // namespace vcl
