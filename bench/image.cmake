# The reference network (250 x 20 wired + 32 x 20 wireless) compiled with its XML read, and its
# smaller siblings to show the cost per variable.
cardenor_benchmark(bench_image image_bench.cpp)
