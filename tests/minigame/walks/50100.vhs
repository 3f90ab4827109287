# Frame 50100 solved from its entry, the way a player does it.
goto 50100
wait 1000
expect scene 50100
select ruota_centrale
tap-object 50107
wait 500
expect state 50107 1
expect bag ruota_centrale out
expect named ruota7 alpha 1
tap-named ruota2
wait 250
expect named ruota2 rotation 120
tap-named ruota2
wait 250
expect named ruota2 rotation 180
tap-named ruota2
wait 250
expect named ruota2 rotation 240
tap-named ruota2
wait 250
expect named ruota2 rotation 300
tap-named ruota2
wait 250
expect named ruota2 rotation 0
tap-named ruota3
wait 250
expect named ruota3 rotation 180
tap-named ruota3
wait 250
expect named ruota3 rotation 240
tap-named ruota3
wait 250
expect named ruota3 rotation 300
tap-named ruota3
wait 250
expect named ruota3 rotation 0
tap-named ruota4
wait 250
expect named ruota4 rotation 240
tap-named ruota4
wait 250
expect named ruota4 rotation 300
tap-named ruota4
wait 250
expect named ruota4 rotation 0
tap-named ruota5
wait 250
expect named ruota5 rotation 300
tap-named ruota5
wait 250
expect named ruota5 rotation 0
tap-named ruota7
wait 250
expect named ruota7 rotation 120
tap-named ruota7
wait 250
expect named ruota7 rotation 180
tap-named ruota7
wait 250
expect named ruota7 rotation 240
tap-named ruota7
wait 250
expect named ruota7 rotation 300
tap-named ruota7
wait 250
expect named ruota7 rotation 0
wait 1500
expect state 50002 1
expect state 50201 1
expect named ruota7 rotation 0
goto 50000
wait 1000
expect scene 50000
