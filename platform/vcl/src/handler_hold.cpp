#include "handler_hold.h"

namespace vcl {
namespace {
int holds = 0;  // the GUI thread's alone
}  // namespace

HandlerHold::HandlerHold() { ++holds; }
HandlerHold::~HandlerHold() { --holds; }
bool HandlersHeld() { return holds > 0; }

}  // namespace vcl
