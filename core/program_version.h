#pragma once
// The program's own version, as About shows it and as the update window takes it when
// no installed-version record exists (the project's version in CMakeLists.txt).
namespace tarvik {

inline constexpr const char* ProgramVersion = "1.3.0.6";
// The same version as the installed-version record writes it ("1,3,0,6").
inline constexpr const char* ProgramVersionRecord = "1,3,0,6";
inline constexpr const char* ProgramDescription = "Tarvik 1.3.0.6";

}  // namespace tarvik
