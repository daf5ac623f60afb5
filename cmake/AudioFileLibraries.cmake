# libsndfile (reading and writing audio files) and libsoxr (sample-rate conversion) for the
# offline renderer, found through pkg-config as Debian installs them (libsndfile1-dev,
# libsoxr-dev; scripts/setup.sh adds both). Global, so that the tests link them too.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET GLOBAL sndfile)
pkg_check_modules(SOXR REQUIRED IMPORTED_TARGET GLOBAL soxr)
