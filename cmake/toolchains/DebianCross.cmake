# Cross build for a Debian architecture, shared by the toolchain files of this
# folder, which set SALON_CROSS_TRIPLE (arm-linux-gnueabihf) and
# SALON_CROSS_CPU (arm) first: Debian's cross compiler (crossbuild-essential),
# the target's libraries from Debian multiarch (/usr/lib/<triple>), and the
# tests run under qemu-user. Used by `./salon.sh cross`.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${SALON_CROSS_CPU})
set(CMAKE_C_COMPILER ${SALON_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${SALON_CROSS_TRIPLE}-g++)
# GCC notes that the ARM calling convention changed in GCC 7; nothing here
# crosses that boundary.
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")
set(CMAKE_LIBRARY_ARCHITECTURE ${SALON_CROSS_TRIPLE})

# Headers and libraries of the target come from the multiarch folders of the
# host's root; programs (javac, the build machine's asset generator) from the
# host.
set(CMAKE_FIND_ROOT_PATH /usr/${SALON_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${SALON_CROSS_TRIPLE}/pkgconfig:/usr/share/pkgconfig)

# Test programs run through the emulator (ctest and gtest discovery use it).
find_program(SALON_QEMU NAMES qemu-${SALON_CROSS_CPU}-static qemu-${SALON_CROSS_CPU} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${SALON_QEMU})
