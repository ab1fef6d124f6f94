# Builds for a 32-bit ARMv7 machine with hardware floating point (a Raspberry Pi 2 or
# later under a 32-bit system; not the ARMv6 Raspberry Pi 1 and Zero).
set(vornel_triplet arm-linux-gnueabihf)
set(vornel_multiarch arm-linux-gnueabihf)
set(vornel_qemu arm)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
include(${CMAKE_CURRENT_LIST_DIR}/linux_gnu_cross.cmake)
