@echo off
setlocal
rem Runs every test of the kit from this folder; see README.txt. The runner keeps its window
rem open at the end only when this script was double-clicked: Explorer starts it with cmd /c,
rem in a console of its own, and the runner is told how cmd was started. Its arguments go to the
rem runner: run-tests.cmd --limit 5
set "QUORREL_KIT_LAUNCH=%cmdcmdline%"
"%~dp0test-runner.exe" %*
