@ECHO OFF
REM qn2areas every night: AREAS.BBS regenerated from QN.BBS, the links
REM kept, the list before the run kept as AREAS.BAK, and every run logged.
REM On Windows: schtasks /create /tn qn2areas /sc daily /st 02:30 /tr C:\BBS\NIGHTLY.BAT
REM On DOS: call it from the batch file your mailer runs at night.
C:
CD \BBS
QN2AREAS -q --keep-links --backup --log=C:\BBS\QN2AREAS.LOG C:\QN\QN.BBS
IF ERRORLEVEL 1 ECHO qn2areas: AREAS.BBS was left as it was; see C:\BBS\QN2AREAS.LOG
