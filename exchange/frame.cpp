/*
 * Checks a text, closes it with its end mark, and picks what a read shows.
 */
#include "exchange/frame.h"

FrameCheck CheckFrameText(const std::string& text) {
  FrameCheck check;
  // Looked for before the length, so a long text with a NUL reports the NUL; "AB" then NUL gives
  // position 3.
  if (const size_t nul = text.find('\0'); nul != std::string::npos) {
    check.fault = FrameCheck::kNul;
    check.position = static_cast<int>(nul) + 1;
  } else if (text.size() > static_cast<size_t>(kMaxText)) {
    check.fault = FrameCheck::kTooLong;
    check.length = static_cast<int>(text.size());
  }
  return check;
}

std::string FrameOf(const std::string& text) { return text + kEndOfFrame; }

FrameShown WhatTheBoxShows(const Received& received) {
  // Bytes that came before a device was lost still count as a frame.
  if (received.count > 0) return FrameShown::kBytes;
  return received.device_lost ? FrameShown::kFailure : FrameShown::kNoData;
}
