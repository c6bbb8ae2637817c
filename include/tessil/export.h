// The mark on the declarations a tessil shared library exports; everything else stays inside it.
#pragma once

/// Exports a class or function from libtessil-chart.so and libtessil-qt.so, which are built
/// with hidden visibility.
#define TESSIL_API __attribute__((visibility("default")))
