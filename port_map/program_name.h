// The program's name, which the window and testrs232-ports give the serial
// layer: their port map is $XDG_CONFIG_HOME/testrs232/ports.
#pragma once

constexpr char kProgramName[] = "testrs232";
