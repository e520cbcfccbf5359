#!/bin/sh
pwd > seen.txt
for a in "$@"; do echo "[$a]" >> seen.txt; done
