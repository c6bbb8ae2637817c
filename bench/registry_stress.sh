#!/usr/bin/env bash
# Registry fault injection at full size: 16 processes of 100 rounds each registering and
# unregistering while a reader reads the file throughout, and 500 processes killed at random
# moments mid-update. Each repeat prints its counts. usage: bench/registry_stress.sh [REPEATS]
set -euo pipefail
cd "$(dirname "$0")/.."
repeats=${1:-1}
TESSIL_REGISTRY_STRESS=1 build/bin/component_model_test --gtest_repeat="$repeats" --gtest_brief=1 \
  --gtest_filter='RegistryTest.ACrashMidWriteLeavesThePreviousRegistryReadable:RegistryTest.ConcurrentRegistrationsFromSeveralProcessesLoseNothing'
