// What a frame may carry, sent or received: the rules of the exchange that
// hold whatever shows them. No Qt here.
#pragma once

#include <string>

#include "line/line_session.h"

// The longest text a send takes: the frame's 100 bytes less the CR and the
// NUL.
constexpr int kMaxText = static_cast<int>(kFrameBytes) - 2;

// Why a text cannot go out as a frame, or kSendable.
struct FrameCheck {
  enum Fault { kSendable, kNul, kTooLong } fault = kSendable;
  int position = 0;  // kNul: the NUL's character, from 1
  int length = 0;    // kTooLong: the text's characters
};
// A NUL would end the frame there, the rest lost without a word; more than
// kMaxText would overflow the far end's frame.
FrameCheck CheckFrameText(const std::string& text);

// The bytes that go on the line for a sendable text: the text and its CR.
std::string FrameOf(const std::string& text);

// What the reception box shows of a read.
enum class FrameShown {
  kBytes,    // the frame, up to its first NUL
  kNoData,   // nothing came within the wait
  kFailure,  // nothing came, and the device was lost
};
FrameShown WhatTheBoxShows(const Received& received);
