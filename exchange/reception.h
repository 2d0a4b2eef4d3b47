// The frame that the last reception took from the line.
#pragma once

// 100 bytes of one read and a NUL, or the no-data text.
extern unsigned char Trame_recue[101];
