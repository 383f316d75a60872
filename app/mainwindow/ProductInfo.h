#pragma once

// What the banner, the frame caption and the about box say about the program and its maker.
namespace productinfo {

inline constexpr const char* Title = "Pelvan 库存管理";
// The build takes the version from the package's changelog.
inline constexpr const char* Version = PELVAN_VERSION;
inline constexpr const char* Maker = "Pelvan 开发组";

} // namespace productinfo
