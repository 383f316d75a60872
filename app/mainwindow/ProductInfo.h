#pragma once

// What the banner, the frame caption and the about box say about the program and its maker.
namespace productinfo {

inline constexpr const char* Title = "Pelvan 库存管理";
inline constexpr const char* Version = "5.0";
inline constexpr const char* Maker = "Pelvan 开发组";

} // namespace productinfo
