#pragma once

#include <cstdint>

namespace ravset::mapeditor {

// Fixed sizes of the editor's storage; nothing grows while the user works.
inline constexpr int MAX_SHEETS = 8;
inline constexpr int MAX_X = 50;
inline constexpr int MAX_Y = 30;
inline constexpr int ROW_STRIDE = 50;  // cell (c, r) is element r * ROW_STRIDE + c
inline constexpr int MAX_CELLS = MAX_X * MAX_Y;
inline constexpr int MAX_EDITORS = 50;
inline constexpr int MAX_SCALE_STEPS = 5;
inline constexpr int MAX_STRING_VIEWS = 8;
inline constexpr int LOG_TABLE_SIZE = 1200;
inline constexpr int EDIT_TEXT_MAX = 16;  // characters the user may type
inline constexpr int EDIT_BUFFER = 128;
inline constexpr int CLIP_BUFFER = 9000;  // clipboard texts, terminator included

// Change parts and keys of the change protocol.
inline constexpr uint32_t CHANGE_X = 1;
inline constexpr uint32_t CHANGE_Y = 2;
inline constexpr uint32_t CHANGE_CELLS = 4;
inline constexpr uint32_t CHANGE_ALL = 7;
inline constexpr uint32_t CHANGE_SPECIAL = 8;  // base advance or a limiter only
inline constexpr uint32_t NORMALIZE_RESET = 0x100;
inline constexpr uint32_t KEY_GROUP_OPEN = 0x8000000;
inline constexpr uint32_t KEY_GROUP_END = 0x9000000;
inline constexpr int MERGE_TICKS = 5;

// Options word of an editor.
inline constexpr uint32_t OPT_TOOLBAR = 0x0001;
inline constexpr uint32_t OPT_TOOLBAR_HIDDEN = 0x0002;
inline constexpr uint32_t OPT_TABLE = 0x0010;
inline constexpr uint32_t OPT_GRAPH2D = 0x0020;
inline constexpr uint32_t OPT_GRAPH3D = 0x0040;
inline constexpr uint32_t OPT_TITLE = 0x0100;
inline constexpr uint32_t OPT_POSITION_SELECTOR = 0x1000;
inline constexpr uint32_t OPT_COMPACT = 0x2000;

// Sheet flags.
inline constexpr uint32_t SF_FOLLOW_ACTUAL = 0x00001;
inline constexpr uint32_t SF_SWAP_AXES = 0x00002;
inline constexpr uint32_t SF_ENABLE_SWITCH = 0x00008;
inline constexpr uint32_t SF_RELATIVE = 0x00010;
inline constexpr uint32_t SF_NO_LEFT_EXTEND = 0x00020;
inline constexpr uint32_t SF_LOG_STEPS = 0x00040;
inline constexpr uint32_t SF_NO_RIGHT_EXTEND = 0x00080;
inline constexpr uint32_t SF_BASE_BELOW_FIRST = 0x00100;
inline constexpr uint32_t SF_RANGE_LIMITER = 0x00200;
inline constexpr uint32_t SF_RANGE_START_LIMITER = 0x00400;
inline constexpr uint32_t SF_ACCEL_X = 0x01000;
inline constexpr uint32_t SF_ACCEL_Y = 0x02000;
inline constexpr uint32_t SF_ACCEL_CELLS = 0x04000;
inline constexpr uint32_t SF_BIG_UNIT = 0x08000;
inline constexpr uint32_t SF_CELL_RECORD = 0x10000;

// Views.
inline constexpr int VIEW_TABLE = 1;
inline constexpr int VIEW_GRAPH2D = 2;
inline constexpr int VIEW_GRAPH3D = 4;
inline constexpr int VIEW_ONOFF = 8;

// Selection kinds and mark bits.
inline constexpr int SEL_NONE = 0;
inline constexpr int SEL_CELLS = 1;
inline constexpr int SEL_X = 2;
inline constexpr int SEL_Y = 4;
inline constexpr int16_t MARK_SELECTED = 1;
inline constexpr int16_t MARK_JUST_CHANGED = 2;
inline constexpr int16_t MARK_CORNER = 4;

}  // namespace ravset::mapeditor
