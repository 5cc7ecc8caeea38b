# Sourced by scripts/test.sh and scripts/run.sh: the quick configuration
# unless the caller's environment chooses otherwise (scripts/build.sh reads
# these). Each target's files compile in unity batches, without debugging
# information, at -O1; the benchmark and
# screenshot programs stay out. Both scripts build the same way into the
# same folder, so one does not rebuild what the other built. For a build to
# debug: TAVI_UNITY=OFF TAVI_DEBUG_INFO=ON TAVI_OPT_LEVEL= scripts/run.sh
export TAVI_UNITY="${TAVI_UNITY-ON}"
export TAVI_DEBUG_INFO="${TAVI_DEBUG_INFO-OFF}"
export TAVI_OPT_LEVEL="${TAVI_OPT_LEVEL-1}"
export TAVI_BUILD_BENCH="${TAVI_BUILD_BENCH-OFF}"
export TAVI_BUILD_SCREENSHOTS="${TAVI_BUILD_SCREENSHOTS-OFF}"
