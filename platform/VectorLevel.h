// Which vector instructions the drawing and presenting loops use: the widest the processor
// has, or fewer when a test asks, so that every variant is checked on one machine.
#pragma once

enum class TVectorLevel { Plain = 0, Avx2 = 1, Avx512 = 2 };

// The level in use: the processor's, unless limited.
TVectorLevel VectorLevel();
// The processor's own level.
TVectorLevel ProcessorVectorLevel();
// From now on at most this level (the processor's still bounds it).
void LimitVectorLevel(TVectorLevel highest);
