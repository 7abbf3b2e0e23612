#pragma once

// Deterministic hash noise for the hand-drawn look: the same arguments give the
// same value on every run and every machine.

// Hash value in [-1, 1] at lattice point n of the noise stream numbered seed.
float latticeValue (int seed, int n);

// Smooth value noise in [-1, 1] at position u, interpolating the lattice values.
float sketchNoise (int seed, float u);
