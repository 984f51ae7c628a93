# MinGW-w64 cross compiler for 64-bit Windows (Debian's g++-mingw-w64-x86-64-posix): the posix
# thread model, so std::thread and std::mutex work, and the runtime linked in statically, so the
# programs and DLLs need nothing beside them (Wine and a bare Windows start them as they are).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(BRISQA_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${BRISQA_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BRISQA_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${BRISQA_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${BRISQA_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
