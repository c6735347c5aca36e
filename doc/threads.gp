# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 The Olvenir developers
#
# The README's plot of the parallel search: speed-up in nodes per second and in the time to a
# depth, and Elo against one thread, by thread count, from doc/threads.dat. Run from the repository's top folder:
#   gnuplot doc/threads.gp
set terminal pngcairo size 900,420 noenhanced
set output 'doc/threads.png'
set multiplot layout 1,2
set key left top
set datafile missing '?'
set grid
set xlabel 'threads'
set xtics (1, 2, 4, 8)
set xrange [0.5:8.5]
set title 'Speed against 1 thread'
set ylabel 'speed-up'
set yrange [0:9]
plot x with lines dashtype 2 title 'linear', \
     'doc/threads.dat' using 1:2 with linespoints pointtype 7 title 'nodes per second, 16 MB', \
     'doc/threads.dat' using 1:3 with linespoints pointtype 5 title 'nodes per second, 64 MB', \
     'doc/threads.dat' using 1:7 with linespoints pointtype 9 title 'time to 10 plies, 64 MB'
set title 'Strength at 10+0.1 against 1 thread (95%)'
set ylabel 'Elo'
set yrange [-20:160]
set xrange [0.5:4.5]
set xtics (1, 2, 4)
plot 'doc/threads.dat' using 1:4:5:6 with yerrorbars pointtype 7 title 'N threads against 1', 0 notitle
unset multiplot
