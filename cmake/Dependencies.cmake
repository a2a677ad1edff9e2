# Every dependency comes from Debian's packages (see setup.sh).
find_package(Threads REQUIRED)
find_package(rttr 0.9.6 CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(KM_IMGUI REQUIRED IMPORTED_TARGET imgui)
find_package(SDL2 REQUIRED)
find_package(Vulkan REQUIRED)
find_package(glslang CONFIG REQUIRED)

# Header-only libraries and the common link set of the engine.
add_library(km_third_party INTERFACE)
target_include_directories(km_third_party SYSTEM INTERFACE
    /usr/include/concurrentqueue
    /usr/include/readerwriterqueue
    /usr/include/stb
    /usr/include/imgui)
target_compile_definitions(km_third_party INTERFACE
    GLM_ENABLE_EXPERIMENTAL
    RAPIDJSON_HAS_STDSTRING=1)
target_link_libraries(km_third_party INTERFACE RTTR::Core PkgConfig::KM_IMGUI Threads::Threads)
