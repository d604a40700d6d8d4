#!/usr/bin/env bash
# A project that builds this one inside its own, by add_subdirectory and by
# FetchContent from a local clone: it attaches German and speaks it, and it
# needs nothing it did not ask for (no GoogleTest, no tests, no install of
# this project's files).
. "$(dirname "$0")/common.sh"

# A clone of the tree as it stands, for FetchContent (no network).
clone=$scratch/clone
mkdir -p "$clone"
if git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
  (cd "$root" && git ls-files -co --exclude-standard | while IFS= read -r f; do
     [ -e "$f" ] && cp --parents -t "$clone" "$f"; done)
else
  tar -C "$root" --exclude='./build*' -cf - . | tar -C "$clone" -xf -
fi
git -C "$clone" init -q
git -C "$clone" add -A
git -C "$clone" -c user.name=test -c user.email=test@localhost commit -qm tree
commit=$(git -C "$clone" rev-parse HEAD)

for road in subdirectory fetchcontent; do
  project=$scratch/$road
  mkdir -p "$project"
  cp "$here/main.c" "$here/CONSUMER.DE" "$project/"
  if [ "$road" = subdirectory ]; then
    bring="add_subdirectory(\"$root\" morvelc)"
  else
    bring="include(FetchContent)
FetchContent_Declare(morvelc GIT_REPOSITORY \"file://$clone\" GIT_TAG $commit)
FetchContent_MakeAvailable(morvelc)"
  fi
  cat > "$project/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.21)
project(app LANGUAGES C)
$bring
add_executable(app main.c)
target_link_libraries(app PRIVATE Morvelc::morvelc_nls)
morvelc_attach(app SOURCES CONSUMER.DE)
install(TARGETS app)
CMAKE
  cmake -S "$project" -B "$project/build" >/dev/null
  cmake --build "$project/build" -j "$(nproc)" >/dev/null
  speaks "$project/build/app" de "1 Paket gefunden"
  ! grep -q "^GTest_DIR" "$project/build/CMakeCache.txt" || fail "$road: the consumer was made to look for GoogleTest"
  cmake --install "$project/build" --prefix "$project/prefix" >/dev/null
  [ "$(cd "$project/prefix" && find . -type f | sort)" = "./bin/app" ] ||
    fail "$road: the consumer's install brought more: $(cd "$project/prefix" && find . -type f)"
done
echo "subdirectory and fetchcontent passed"
