@echo off
rem Runs every test of the kit from this folder; see README.txt.
"%~dp0test-runner.exe"
