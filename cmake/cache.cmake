# The cache that all working copies share: the cross-built dependencies and ccache's objects.
if(DEFINED ENV{VANTU_CACHE})
  set(default_cache $ENV{VANTU_CACHE})
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(default_cache $ENV{XDG_CACHE_HOME}/vantu)
else()
  set(default_cache $ENV{HOME}/.cache/vantu)
endif()
set(VANTU_CACHE ${default_cache} CACHE PATH "Where scripts/setup keeps what it builds")

# With paths made relative to the working copy, one copy finds the objects that another has compiled.
find_program(CCACHE ccache)
if(CCACHE)
  set(CMAKE_CXX_COMPILER_LAUNCHER
      env CCACHE_DIR=${VANTU_CACHE}/ccache CCACHE_MAXSIZE=15G CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1
      CCACHE_DEPEND=1 ${CCACHE})
endif()
