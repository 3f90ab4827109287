# From the menu into each screen of the front end and back, as a player does:
# options (a slider, a language, the version), more (a link), the credits,
# the clue book from a frame, and the reset back to a new game.
wait 1600
tap 640 400
wait 1500
expect scene menu
tap 290 400
wait 1000
expect scene options
expect named versionLabel text v1.8.1.0
drag 1134 221 1009 221 300
expect setting volumeMusic 0.5
tap-named optionsLanguage
wait 100
expect named languageList alpha 1
tap-named languageRow_it
expect setting lang it
expect named OB_00_menu_opzioni_flag_it exists yes
expect named languageList alpha 0
tap-named optionsBack
wait 1000
expect scene menu
tap 270 250
wait 1000
expect scene more
tap 530 290
expect url https://example.com/vesperhall/social
tap-named moreBack
wait 1000
expect scene menu
tap 270 550
wait 1000
expect scene creditsPage
wait 4000
tap 640 400
wait 500
expect scene creditsPage
tap-named creditsBack
wait 1000
expect scene menu
tap 850 400
expect popup shown
popup left
wait 2000
expect scene 10000
tap 90 720
wait 800
tap-named bookButton
wait 1000
expect scene libro
expect named page_help exists yes
expect named bookHelpLink exists yes
tap-named bookBack
wait 1000
expect scene 10000
expect file libro.json exists
tap 90 720
wait 800
tap-named menuButton
wait 1500
expect scene menu
tap 290 400
wait 1000
expect scene options
tap 600 670
expect popup shown
popup left
wait 1500
expect scene menu
expect setting lang it
expect setting volumeMusic 0.5
quit
