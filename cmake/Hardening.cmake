# Release builds (and so the package) carry the distribution's hardening, as
# dpkg-buildflags gives it with every feature on: fortified libc calls, the strong stack
# protector, read-only relocations bound at start (relro, now) and position-independent
# executables. The optimisation and debug flags stay the build type's own.
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  find_program(RXM_DPKG_BUILDFLAGS dpkg-buildflags)
  if(RXM_DPKG_BUILDFLAGS)
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
      execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                ${RXM_DPKG_BUILDFLAGS} --get ${kind}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
      separate_arguments(flags UNIX_COMMAND "${flags}")
      list(FILTER flags EXCLUDE REGEX "^-(g|O[0-9s]?|ffile-prefix-map=.*)$")
      set(RXM_HARDENING_${kind} ${flags})
    endforeach()
    add_compile_options(${RXM_HARDENING_CPPFLAGS} ${RXM_HARDENING_CXXFLAGS})
    add_link_options(${RXM_HARDENING_LDFLAGS})
  else()
    add_compile_options(-D_FORTIFY_SOURCE=2 -fstack-protector-strong)
    add_link_options(-Wl,-z,relro -Wl,-z,now)
  endif()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  include(CheckPIESupported)
  check_pie_supported()
endif()
