#!/usr/bin/env bash
echo "(to be written)"
