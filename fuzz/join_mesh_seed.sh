#!/bin/sh
# join_mesh_seed.sh OUT MESH BLOB: one input of the mesh fuzz target, the mesh
# file's text, the separator line and the blob's bytes.
set -e
{ cat "$2"; printf '\n--blob--\n'; cat "$3"; } > "$1"
