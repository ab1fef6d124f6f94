# The common part of the toolchain files beside it: a build for another
# Linux machine with Debian's cross compilers (g++-<triplet>), its programs
# run under qemu's user-mode emulation (qemu-user-static). The including
# file sets vornel_triplet (the compilers' prefix: i686-linux-gnu),
# vornel_multiarch (the folder of Debian's libraries for that machine:
# i386-linux-gnu), vornel_qemu (i386) and CMAKE_SYSTEM_PROCESSOR.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${vornel_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${vornel_triplet}-g++)

# The cross compiler's C library lies under /usr/<triplet>; libraries of
# Debian's packages for that machine (libvterm-dev:arm64) in its multiarch
# folder /usr/lib/<multiarch>, where pkg-config finds them.
set(CMAKE_FIND_ROOT_PATH /usr/${vornel_triplet} /usr/lib/${vornel_multiarch})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${vornel_multiarch}/pkgconfig:/usr/share/pkgconfig)

# ctest and the test harnesses run the built programs through this; -L
# gives the emulated dynamic loader and libraries their root.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-${vornel_qemu}-static -L /usr/${vornel_triplet})
